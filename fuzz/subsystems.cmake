# The subsystems' readers: what they take from files, plugins, the window
# system and the user's typed text.

# Clipboard history: the clip store "c.dat" and the clip texts.
lorvanta_add_fuzzer(fuzz_clipstore SOURCES clipstore_fuzz.cpp LIBS lorvanta_clipboard)

# Notes: the note file decoder, line lists, titles and the "name: text" split.
lorvanta_add_fuzzer(fuzz_notes SOURCES notes_fuzz.cpp LIBS lorvanta_notes)
# Notes backup: the "last-backup.sig" file and the archives it checks.
lorvanta_add_fuzzer(fuzz_notesbackup SOURCES notesbackup_fuzz.cpp LIBS lorvanta_notes_backup)

# Index: "scancache.dat", the index folders setting, "windowssettings.txt"
# and the store apps' "uwp.csv" lines.
lorvanta_add_fuzzer(fuzz_scancache SOURCES scancache_fuzz.cpp LIBS lorvanta_index)
lorvanta_add_fuzzer(fuzz_scandirs SOURCES scandirs_fuzz.cpp LIBS lorvanta_index)
lorvanta_add_fuzzer(fuzz_settingspages SOURCES settingspages_fuzz.cpp LIBS lorvanta_index)
lorvanta_add_fuzzer(fuzz_storeappscsv SOURCES storeappscsv_fuzz.cpp LIBS lorvanta_index)

# Script plugins: manifests in a script's head, the answers a plugin prints
# and the request lines written to it.
lorvanta_add_fuzzer(fuzz_manifest SOURCES manifest_fuzz.cpp LIBS lorvanta_plugins)
lorvanta_add_fuzzer(fuzz_pluginanswer SOURCES pluginanswer_fuzz.cpp LIBS lorvanta_plugin_run)
lorvanta_add_fuzzer(fuzz_pluginrequest SOURCES pluginrequest_fuzz.cpp LIBS lorvanta_plugin_run)

# Appearance: skin files and colour texts.
lorvanta_add_fuzzer(fuzz_skin SOURCES skin_fuzz.cpp LIBS lorvanta_appearance)
lorvanta_add_fuzzer(fuzz_colour SOURCES colour_fuzz.cpp LIBS lorvanta_appearance)

# Icons: a window's _NET_WM_ICON property and icon themes' index.theme.
lorvanta_add_fuzzer(fuzz_windowicon SOURCES windowicon_fuzz.cpp LIBS lorvanta_pane)
lorvanta_add_fuzzer(fuzz_icontheme SOURCES icontheme_fuzz.cpp LIBS lorvanta_pane)

# Commands: send-keys texts, regex rules, window layouts, times of day.
lorvanta_add_fuzzer(fuzz_sendkeys SOURCES sendkeys_fuzz.cpp LIBS lorvanta_text)
lorvanta_add_fuzzer(fuzz_textrules SOURCES textrules_fuzz.cpp LIBS lorvanta_text)
lorvanta_add_fuzzer(fuzz_layout SOURCES layout_fuzz.cpp LIBS lorvanta_windows)
lorvanta_add_fuzzer(fuzz_timeofday SOURCES timeofday_fuzz.cpp LIBS lorvanta_commands)
lorvanta_add_fuzzer(fuzz_richfile SOURCES richfile_fuzz.cpp LIBS lorvanta_text)

# Keyword import: the reader of keyword files (".exc") from files and downloads.
lorvanta_add_fuzzer(fuzz_keywordimport SOURCES keywordimport_fuzz.cpp LIBS lorvanta_keywords)
