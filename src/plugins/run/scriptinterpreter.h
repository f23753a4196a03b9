#pragma once

namespace lorvanta::plugins {

// The interpreter a script's file extension implies; the plugin manager and
// the process layer share it.
enum class ScriptInterpreter { None, Python, Node, PowerShell, Cmd, Bash };

} // namespace lorvanta::plugins
