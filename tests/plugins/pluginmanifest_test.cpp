/*
 * Tests ParseScriptManifest, which reads a JSON object from a script's leading comment lines and
 * returns a TScriptPlugin or nothing. The cases pin the comment prefixes accepted per file type
 * and how the object's end is found when strings hold braces. They also pin the required members,
 * that the first of duplicate members wins, and how ids are made usable as file names. Other cases
 * cover how loose values are coerced, how Timeout is clamped, and that only the head of the file
 * up to kManifestReadLimit is searched.
 */
#include "plugins/manifest/manifest.h"

#include <gtest/gtest.h>

namespace lorvanta {
namespace {

// The default path /p/x.py fixes the interpreter as Python and the default Name as "x".
std::optional<TScriptPlugin> parse(const char* text, const char* file = "/p/x.py") {
    return ParseScriptManifest(QByteArray(text), QString::fromUtf8(file));
}

TEST(PluginManifest, FoundInEveryCommentStyle) {
    // Covers // for .js, # after a shebang for .py, REM in either case for .bat, :: for .cmd, and
    // # lines inside <# #> for .ps1. For .sh, a UTF-8 byte order mark, a shebang and a blank line
    // come before the manifest; the .bat case without a manifest must give nothing.
    struct Case {
        const char* file;
        const char* text;
    } cases[] = {
        {"/p/a.js", "// {\"Id\": \"a\",\n//  \"TriggerKeywords\": [\"k\"]}\nconsole.log(1)\n"},
        {"/p/a.py",
         "#!/usr/bin/env python3\n# {\"Id\": \"a\",\n#  \"TriggerKeywords\": [\"k\"]}\n"},
        {"/p/a.bat", "@echo off\r\n"},
        {"/p/a.bat", "REM {\"Id\": \"a\",\r\nrem \"TriggerKeywords\": [\"k\"]}\r\n@echo off\r\n"},
        {"/p/a.cmd", ":: {\"Id\": \"a\", \"TriggerKeywords\": [\"k\"]}\r\n"},
        {"/p/a.ps1",
         "<#\n# {\"Id\": \"a\",\n# \"TriggerKeywords\": [\"k\"]}\n#>\nWrite-Output 1\n"},
        {"/p/a.sh", "\xEF\xBB\xBF#!/bin/sh\n\n# {\"Id\": \"a\", \"TriggerKeywords\": [\"k\"]}\n"},
    };
    for (const Case& c : cases) {
        const auto p = parse(c.text, c.file);
        if (QByteArray(c.text).startsWith("@echo")) {
            EXPECT_FALSE(p) << c.file;
            continue;
        }
        ASSERT_TRUE(p) << c.file << ": " << c.text;
        EXPECT_EQ(p->Id, u"a");
        EXPECT_EQ(p->TriggerKeywords, QStringList{QStringLiteral("k")});
        EXPECT_EQ(p->Name, u"a"); // the file name without extension
    }
}

TEST(PluginManifest, BareJsonInBlockCommentEndsTheScan) {
    EXPECT_FALSE(parse("/*\n{\"Id\": \"a\", \"TriggerKeywords\": []}\n*/\n", "/p/a.js"));
    EXPECT_FALSE(parse("# {\"Id\": \"a\",\nx = 1\n# \"TriggerKeywords\": []}\n"));
}

TEST(PluginManifest, BracesInsideStringsAreCutRight) {
    // The end is found by counting braces outside strings and skipping escaped quotes. The
    // description's braces therefore do not end the object, and text after the closing brace is
    // ignored.
    const auto p = parse("# {\"Id\": \"b\", \"Description\": \"a { and \\\" } here\",\n"
                         "#  \"TriggerKeywords\": []} trailing }\n");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Description, u"a { and \" } here");
    EXPECT_TRUE(p->TriggerKeywords.isEmpty());
}

TEST(PluginManifest, RequiredMembersAndInvalidJson) {
    // Each fails: Id missing, Id empty, TriggerKeywords missing, TriggerKeywords not an array, a
    // malformed array, and an object never closed.
    EXPECT_FALSE(parse("# {\"TriggerKeywords\": []}"));
    EXPECT_FALSE(parse("# {\"Id\": \"\", \"TriggerKeywords\": []}"));
    EXPECT_FALSE(parse("# {\"Id\": \"a\"}"));
    EXPECT_FALSE(parse("# {\"Id\": \"a\", \"TriggerKeywords\": \"k\"}"));
    EXPECT_FALSE(parse("# {\"Id\": \"a\", \"TriggerKeywords\": [,]}"));
    EXPECT_FALSE(parse("# {\"Id\": \"a\", \"TriggerKeywords\": []"));
}

// A member given twice in one object: the first counts, at every depth, also
// when the second is spelled with escapes; a broken duplicate still makes
// the JSON invalid.
// covers: plugin manifests | of a member given twice the last counted
TEST(PluginManifest, TheFirstOfTwoMembersCounts) {
    struct Case {
        const char* text;
        const char* id;
        const char* name;
        QStringList keywords;
        // 10000 is the default timeout when the manifest gives none; in the third case the Name
        // "x" comes from the file name.
        int timeout;
    } cases[] = {
        {"# {\"Id\": \"first\", \"Name\": \"N1\", \"TriggerKeywords\": [\"a\"],\n"
         "#  \"Id\": \"second\", \"Name\": \"N2\", \"TriggerKeywords\": [\"b\"]}",
         "first",
         "N1",
         {QStringLiteral("a")},
         10000},
        // "\u0049d" is "Id"; the nested object keeps its first "Timeout" and
        // a later object of the same name is dropped whole, braces and all.
        {"# {\"Id\": \"x\", \"TriggerKeywords\": [], \"\\u0049d\": \"y\",\n"
         "#  \"Lorvanta\": {\"Timeout\": 700, \"Timeout\": 9000},\n"
         "#  \"Lorvanta\": {\"Timeout\": {\"}\": [1, {\"Timeout\": 2}]}}}",
         "x",
         "x",
         {},
         700},
        // Names are matched with case: "id" is another member.
        {"# {\"id\": \"lower\", \"Id\": \"upper\", \"TriggerKeywords\": [\"k\"], "
         "\"TriggerKeywords\": 5}",
         "upper",
         "x",
         {QStringLiteral("k")},
         10000},
    };
    for (const Case& c : cases) {
        const auto p = parse(c.text);
        ASSERT_TRUE(p) << c.text;
        EXPECT_EQ(p->Id, QString::fromUtf8(c.id)) << c.text;
        EXPECT_EQ(p->Name, QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(p->TriggerKeywords, c.keywords) << c.text;
        EXPECT_EQ(p->Timeout, c.timeout) << c.text;
    }
    EXPECT_FALSE(parse("# {\"Id\": \"a\", \"TriggerKeywords\": [], \"Id\": [,]}"));
    EXPECT_FALSE(parse("# {\"Id\": \"a\", \"TriggerKeywords\": [], \"Id\": }"));
}

TEST(PluginManifest, IdsAreMadeSafeAndDotIdsRefused) {
    // Characters not allowed in file names become underscores, so "my/plug:in" gives "my_plug_in",
    // while letters outside ASCII are kept.
    const auto p = parse("# {\"Id\": \"my/plug:in\", \"TriggerKeywords\": []}");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Id, u"my_plug_in");
    EXPECT_EQ(MakeFileNameSafe(QStringLiteral("a\"*<>?\\|\tb\u00e9\u4e2d")),
              u"a________b\u00e9\u4e2d");
    // "." and ".." would name the data root or the plugins folder itself.
    EXPECT_FALSE(parse("# {\"Id\": \".\", \"TriggerKeywords\": []}"));
    EXPECT_FALSE(parse("# {\"Id\": \"..\", \"TriggerKeywords\": []}"));
    // Only the exact ids "." and ".." are refused. In "../.." the slash is replaced, leaving the
    // single name ".._..".
    const auto up = parse("# {\"Id\": \"../..\", \"TriggerKeywords\": []}");
    ASSERT_TRUE(up);
    EXPECT_EQ(up->Id, u".._..");
}

TEST(PluginManifest, TriggerKeywordsCommandsAndSettings) {
    const auto p = parse(
        "# {\"Id\": 7, \"Name\": \"N\", \"Version\": 1.5, \"Author\": true,\n"
        "#  \"TriggerKeywords\": [\" w \", \"two words\", 3, \"\", \"x\"],\n"
        "#  \"Commands\": [{\"Command\": \"add \", \"Description\": \"d\"}, {\"Command\": \"\"}, "
        "5],\n"
        "#  \"SettingDefinitions\": [{\"Value\": {\"Key\": \"k\", \"DefaultValue\": \"1\"}},\n"
        "#     {\"Value\": {\"Key\": \"\", \"DefaultValue\": \"z\"}}, {\"Value\": {\"Key\": \"K\", "
        "\"DefaultValue\": 2}}],\n"
        "#  \"Lorvanta\": {\"Interpreter\": \"python3.11\", \"History\": \"TRUE\"}}\n");
    ASSERT_TRUE(p);
    // Scalar Id, Version and Author values are turned into text: 7, 1.5, true.
    EXPECT_EQ(p->Id, u"7");
    EXPECT_EQ(p->Version, u"1.5");
    EXPECT_EQ(p->Author, u"true");
    // Keywords are trimmed. Entries that are not strings, are empty, or contain a space are
    // dropped.
    EXPECT_EQ(p->TriggerKeywords, (QStringList{QStringLiteral("w"), QStringLiteral("x")}));
    // Commands that are not objects or have an empty Command are dropped.
    ASSERT_EQ(p->Commands.size(), 1);
    EXPECT_EQ(p->Commands[0].Command, u"add ");
    // The setting with an empty Key is dropped. "K" merges with "k" into one setting, and its
    // number 2 becomes the value "2".
    ASSERT_EQ(p->Settings.size(), 1);
    EXPECT_EQ(p->setting(QStringLiteral("k")), u"2");
    EXPECT_EQ(p->InterpreterOverride, u"python3.11");
    // History accepts the string "TRUE" as true.
    EXPECT_TRUE(p->AddToHistory);
    // The Interpreter override is kept as text, while Interpreter still follows the .py extension.
    EXPECT_EQ(p->Interpreter, TScriptInterpreter::Python);
    EXPECT_TRUE(p->HasKeyword(QStringLiteral("W")));
}

TEST(PluginManifest, TimeoutIsClamped) {
    struct Case {
        const char* value;
        int timeout;
    } cases[] = {{"100", 500},    {"\"90000\"", 60000}, {"\"abc\"", 10000}, {"2500.9", 2500},
                 {"1e12", 60000}, {"-5", 500},          {"null", 10000},    {"[1]", 10000}};
    // Timeout is clamped to 500–60000. Numeric strings count and fractions are cut ("90000" gives
    // 60000, 2500.9 gives 2500, -5 gives 500), while text, null or an array give 10000.
    for (const Case& c : cases) {
        const QByteArray text = QByteArray("# {\"Id\": \"t\", \"TriggerKeywords\": [], "
                                           "\"Lorvanta\": {\"Timeout\": ") +
                                c.value + "}}";
        const auto p = ParseScriptManifest(text, QStringLiteral("/p/t.sh"));
        ASSERT_TRUE(p) << c.value;
        EXPECT_EQ(p->Timeout, c.timeout) << c.value;
    }
}

TEST(PluginManifest, InterpreterByExtension) {
    // Extension matching ignores case and includes .cjs for Node. "py" alone, having no extension,
    // maps to None.
    EXPECT_EQ(InterpreterForFile(QStringLiteral("a.PY")), TScriptInterpreter::Python);
    EXPECT_EQ(InterpreterForFile(QStringLiteral("a.cjs")), TScriptInterpreter::Node);
    EXPECT_EQ(InterpreterForFile(QStringLiteral("a.Ps1")), TScriptInterpreter::PowerShell);
    EXPECT_EQ(InterpreterForFile(QStringLiteral("a.bat")), TScriptInterpreter::Cmd);
    EXPECT_EQ(InterpreterForFile(QStringLiteral("a.sh")), TScriptInterpreter::Bash);
    EXPECT_EQ(InterpreterForFile(QStringLiteral("a.txt")), TScriptInterpreter::None);
    EXPECT_EQ(InterpreterForFile(QStringLiteral("py")), TScriptInterpreter::None);
}

TEST(PluginManifest, OnlyTheHeadIsRead) {
    // A manifest that closes only after the read limit is no manifest.
    QByteArray text = "# {\"Id\": \"a\", \"TriggerKeywords\": [],\n";
    // Padding lines are added until the text reaches kManifestReadLimit, so the closing brace lies
    // past it.
    while (text.size() < kManifestReadLimit)
        text += "# \"Pad\": \"xxxxxxxxxxxxxxxxxxxxxxxx\",\n";
    text += "# \"End\": 1}\n";
    EXPECT_FALSE(ParseScriptManifest(text, QStringLiteral("/p/a.py")));
}

} // namespace
} // namespace lorvanta
