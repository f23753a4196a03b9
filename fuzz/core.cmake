# The core's formats: the ini layer and its text decoding, keyword files,
# the settings file, command-line expansion, rich text, desktop entries and
# mimeapps.list, the frames a second start sends, and the calculator.

lorvanta_add_fuzzer(fuzz_ini SOURCES ini_fuzz.cpp LIBS lorvanta_core)
lorvanta_add_fuzzer(fuzz_keywordfile SOURCES keywordfile_fuzz.cpp LIBS lorvanta_core)
lorvanta_add_fuzzer(fuzz_settings SOURCES settings_fuzz.cpp
    LIBS lorvanta_core lorvanta_platform_fake)
lorvanta_add_fuzzer(fuzz_expansion SOURCES expansion_fuzz.cpp
    LIBS lorvanta_core lorvanta_platform_fake)
lorvanta_add_fuzzer(fuzz_richtext SOURCES richtext_fuzz.cpp LIBS lorvanta_core)
lorvanta_add_fuzzer(fuzz_desktopentry SOURCES desktopentry_fuzz.cpp
    LIBS lorvanta_shell lorvanta_platform_linux lorvanta_core)
lorvanta_add_fuzzer(fuzz_mimeapps SOURCES mimeapps_fuzz.cpp
    LIBS lorvanta_platform_linux lorvanta_core)
lorvanta_add_fuzzer(fuzz_handover SOURCES handover_fuzz.cpp LIBS lorvanta_shell)
lorvanta_add_fuzzer(fuzz_calc SOURCES calc_fuzz.cpp LIBS lorvanta_commands)
