// A keyboard for tests on a Wayland compositor: a virtual keyboard
// (zwp_virtual_keyboard_manager_v1, offered by sway and other wlroots
// compositors) that types what it reads on standard input, one command a line:
//
//   type TEXT          types TEXT key by key, with Shift where a character needs it
//   key COMBO...       presses each combo, e.g. "key super+shift+z Return"
//   sleep MS           waits
//
// Each command is answered with "ok" (or "error: ...") once the compositor has
// handled every key of it. "ready" comes first, once the keyboard exists.
//
// It uploads one full keymap (the "us" layout) once, so every key has its
// usual meaning for the compositor's bindings and for every client; a
// keymap of only the keys being typed would break other clients' key grabs.
//
// The protocol's two interfaces are described here by hand; they are small
// and stable, and no Debian package ships their XML.

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

extern "C" {

// zwp_virtual_keyboard_v1: keymap(format, fd, size), key(time, key, state),
// modifiers(depressed, latched, locked, group), destroy.
static const wl_interface* kNoTypes[] = {nullptr, nullptr, nullptr, nullptr};
static const wl_message kKeyboardRequests[] = {
    {"keymap", "uhu", kNoTypes},
    {"key", "uuu", kNoTypes},
    {"modifiers", "uuuu", kNoTypes},
    {"destroy", "", kNoTypes},
};
extern const wl_interface virtualKeyboardInterface;
const wl_interface virtualKeyboardInterface = {"zwp_virtual_keyboard_v1", 1, 4,
                                               kKeyboardRequests,         0, nullptr};

// zwp_virtual_keyboard_manager_v1: create_virtual_keyboard(seat, new id).
static const wl_interface* kCreateTypes[] = {&wl_seat_interface, &virtualKeyboardInterface};
static const wl_message kManagerRequests[] = {
    {"create_virtual_keyboard", "on", kCreateTypes},
};
const wl_interface virtualKeyboardManagerInterface = {
    "zwp_virtual_keyboard_manager_v1", 1, 1, kManagerRequests, 0, nullptr};
}

namespace {

enum : uint32_t { kKeymap = 0, kKey = 1, kModifiers = 2, kDestroy = 3 };
// Keycodes of xkbcommon are those of evdev plus 8.
constexpr uint32_t kEvdevOffset = 8;

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version) {
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g->seat)
        g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, virtualKeyboardManagerInterface.name) == 0 && !g->manager)
        g->manager = static_cast<wl_proxy*>(
            wl_registry_bind(registry, name, &virtualKeyboardManagerInterface, 1));
    (void)version;
}

void globalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {global, globalRemove};

uint32_t nowMs() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The key that yields a keysym, and the level it is on.
struct Place {
    xkb_keycode_t code = 0;
    xkb_level_index_t level = 0;
    xkb_mod_mask_t mods = 0; // what selects that level
};

class Keyboard {
public:
    bool open(std::string& error) {
        display_ = wl_display_connect(nullptr);
        if (!display_) return fail(error, "cannot connect to the Wayland display");
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &kRegistryListener, &globals_);
        wl_display_roundtrip(display_);
        if (!globals_.seat) return fail(error, "the compositor offers no seat");
        if (!globals_.manager)
            return fail(error, "the compositor offers no zwp_virtual_keyboard_manager_v1");

        context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
        keymap_ = context_
                      ? xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                      : nullptr;
        if (!keymap_) return fail(error, "cannot compile the us keymap");
        state_ = xkb_state_new(keymap_);
        learnKeymap();

        keyboard_ = wl_proxy_marshal_constructor(globals_.manager, 0, &virtualKeyboardInterface,
                                                 globals_.seat, nullptr);
        if (!uploadKeymap(error)) return false;
        return wl_display_roundtrip(display_) >= 0 || fail(error, "the compositor hung up");
    }

    ~Keyboard() {
        if (keyboard_) {
            wl_proxy_marshal(keyboard_, kDestroy);
            wl_proxy_destroy(keyboard_);
        }
        // The manager has no destructor request; its proxy goes like the others.
        if (globals_.manager) wl_proxy_destroy(globals_.manager);
        if (globals_.seat) wl_seat_destroy(globals_.seat);
        if (registry_) wl_registry_destroy(registry_);
        if (display_) {
            wl_display_roundtrip(display_);
            wl_display_disconnect(display_);
        }
        xkb_state_unref(state_);
        xkb_keymap_unref(keymap_);
        xkb_context_unref(context_);
    }

    // Runs one command; an empty answer means it went well.
    std::string run(const std::string& line) {
        const std::string verb = line.substr(0, line.find(' '));
        const std::string rest = line.size() > verb.size() ? line.substr(verb.size() + 1) : "";
        std::string error;
        if (verb == "type")
            error = type(rest);
        else if (verb == "key")
            error = keys(rest);
        else if (verb == "sleep")
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(rest.c_str())));
        else
            error = "unknown command " + verb;
        if (wl_display_roundtrip(display_) < 0) error = "the compositor hung up";
        return error;
    }

private:
    static bool fail(std::string& error, const char* what) {
        error = what;
        return false;
    }

    void learnKeymap() {
        const xkb_keycode_t last = xkb_keymap_max_keycode(keymap_);
        for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap_); code <= last; ++code) {
            const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap_, code, 0);
            for (xkb_level_index_t level = 0; level < levels; ++level) {
                const xkb_keysym_t* syms = nullptr;
                if (xkb_keymap_key_get_syms_by_level(keymap_, code, 0, level, &syms) != 1) continue;
                xkb_mod_mask_t mask = 0;
                if (xkb_keymap_key_get_mods_for_level(keymap_, code, 0, level, &mask, 1) < 1)
                    continue;
                auto [it, added] = places_.try_emplace(syms[0], Place{code, level, mask});
                if (!added && level < it->second.level) it->second = Place{code, level, mask};
            }
        }
        // Which key gives each modifier, for the levels that need one.
        for (const char* name : {"Shift_L", "ISO_Level3_Shift", "Control_L", "Alt_L", "Super_L"}) {
            const auto place = places_.find(xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS));
            if (place == places_.end()) continue;
            xkb_state* probe = xkb_state_new(keymap_);
            xkb_state_update_key(probe, place->second.code, XKB_KEY_DOWN);
            const xkb_mod_mask_t mods = xkb_state_serialize_mods(probe, XKB_STATE_MODS_DEPRESSED);
            xkb_state_unref(probe);
            for (int bit = 0; bit < 32; ++bit)
                if (mods & (1u << bit)) modifierKeys_.try_emplace(1u << bit, place->second.code);
        }
    }

    bool uploadKeymap(std::string& error) {
        char* text = xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1);
        if (!text) return fail(error, "cannot write the keymap");
        const size_t size = std::strlen(text) + 1;
        const int fd = memfd_create("lorvanta-keymap", MFD_CLOEXEC);
        bool written = fd >= 0;
        for (size_t done = 0; written && done < size;) {
            const ssize_t n = ::write(fd, text + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            written = n > 0;
            done += written ? size_t(n) : 0;
        }
        std::free(text);
        if (!written) {
            if (fd >= 0) ::close(fd);
            return fail(error, "cannot hand the keymap over");
        }
        wl_proxy_marshal(keyboard_, kKeymap, uint32_t(WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1), fd,
                         uint32_t(size));
        ::close(fd);
        return true;
    }

    // One key going down or up, followed by the modifiers it changed.
    void send(xkb_keycode_t code, bool down) {
        wl_proxy_marshal(
            keyboard_, kKey, nowMs(), uint32_t(code - kEvdevOffset),
            uint32_t(down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED));
        xkb_state_update_key(state_, code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
        const uint32_t mods[4] = {xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
                                  xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
                                  xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
                                  xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE)};
        if (std::memcmp(mods, sentMods_, sizeof mods) != 0) {
            wl_proxy_marshal(keyboard_, kModifiers, mods[0], mods[1], mods[2], mods[3]);
            std::memcpy(sentMods_, mods, sizeof mods);
        }
    }

    // The modifier keys to hold for a level, or nothing when one is missing.
    std::optional<std::vector<xkb_keycode_t>> holding(xkb_mod_mask_t mods) const {
        std::vector<xkb_keycode_t> held;
        for (int bit = 0; bit < 32; ++bit) {
            if (!(mods & (1u << bit))) continue;
            const auto key = modifierKeys_.find(1u << bit);
            if (key == modifierKeys_.end()) return std::nullopt;
            held.push_back(key->second);
        }
        return held;
    }

    std::string type(const std::string& text) {
        for (size_t i = 0; i < text.size();) {
            // UTF-8 to a code point.
            const auto lead = static_cast<unsigned char>(text[i]);
            const int length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
            uint32_t cp = length == 1 ? lead : lead & (0x3fu >> (length - 1));
            for (int k = 1; k < length && i + size_t(k) < text.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3fu);
            i += size_t(length);
            const auto place = places_.find(xkb_utf32_to_keysym(cp));
            if (place == places_.end()) return "no key types U+" + std::to_string(cp);
            const auto held = holding(place->second.mods);
            if (!held) return "no modifier key selects the level of U+" + std::to_string(cp);
            for (const xkb_keycode_t m : *held)
                send(m, true);
            send(place->second.code, true);
            send(place->second.code, false);
            for (auto m = held->rbegin(); m != held->rend(); ++m)
                send(*m, false);
        }
        return {};
    }

    std::optional<xkb_keycode_t> keyNamed(std::string name) const {
        static const std::map<std::string, std::string> aliases{
            {"super", "Super_L"},     {"shift", "Shift_L"}, {"ctrl", "Control_L"},
            {"control", "Control_L"}, {"alt", "Alt_L"},     {"enter", "Return"},
            {"esc", "Escape"}};
        if (const auto a = aliases.find(name); a != aliases.end()) name = a->second;
        xkb_keysym_t sym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
        if (sym == XKB_KEY_NoSymbol)
            sym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
        const auto place = places_.find(sym);
        if (place == places_.end()) return std::nullopt;
        return place->second.code;
    }

    std::string keys(const std::string& combos) {
        size_t start = 0;
        while (start < combos.size()) {
            size_t end = combos.find(' ', start);
            if (end == std::string::npos) end = combos.size();
            std::vector<xkb_keycode_t> chord;
            for (size_t p = start; p < end;) {
                size_t plus = combos.find('+', p);
                if (plus == std::string::npos || plus > end) plus = end;
                const std::string name = combos.substr(p, plus - p);
                const auto code = keyNamed(name);
                if (!code) return "no key named " + name;
                chord.push_back(*code);
                p = plus + 1;
            }
            for (const xkb_keycode_t c : chord)
                send(c, true);
            for (auto c = chord.rbegin(); c != chord.rend(); ++c)
                send(*c, false);
            start = end + 1;
        }
        return {};
    }

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    Globals globals_;
    wl_proxy* keyboard_ = nullptr;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    std::map<xkb_keysym_t, Place> places_;
    std::map<xkb_mod_mask_t, xkb_keycode_t> modifierKeys_;
    uint32_t sentMods_[4] = {~0u, ~0u, ~0u, ~0u};
};

} // namespace

int main() {
    Keyboard keyboard;
    std::string error;
    if (!keyboard.open(error)) {
        std::cerr << "wlkeyboard: " << error << '\n';
        return 2;
    }
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty()) continue;
        const std::string answer = keyboard.run(line);
        std::cout << (answer.empty() ? "ok" : "error: " + answer) << std::endl;
        if (answer == "the compositor hung up") return 1;
    }
    return 0;
}
