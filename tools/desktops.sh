#!/usr/bin/env bash
# The real desktops that the display tests, the desktop tests and the desktop
# benchmarks run on, each in a private temporary folder:
#
#   openbox  Xvfb with openbox, a floating X11 window manager
#            DISPLAY, LORVANTA_OPENBOX_DISPLAY
#   i3       Xvfb with i3, a tiling X11 window manager
#            LORVANTA_I3_DISPLAY, LORVANTA_I3_SOCK (i3-msg -s), LORVANTA_I3_TOGGLE
#   sway     a headless sway (Wayland) with XWayland
#            LORVANTA_SWAY_WAYLAND (absolute socket path), LORVANTA_SWAY_XDISPLAY,
#            LORVANTA_SWAY_SOCK (swaymsg -s), LORVANTA_SWAY_TOGGLE,
#            LORVANTA_SWAY_USER (uid:gid that sway and its clients run as)
#
# i3 and sway bind Shift+Super+Z to run the script named by *_TOGGLE, as a
# desktop shortcut of "lorvanta -toggle" would. The script does nothing until
# a test or benchmark writes into it the command (and the environment) of the
# launcher it drives.
#
# sway refuses to run as root, so as root it runs as an unprivileged user
# ("lorvanta-desktop", created when missing); clients running as root reach it
# all the same by the absolute socket paths above.
#
# Use it either by sourcing it and calling desktops_start and desktops_stop
# (tools/run-tests.sh), or as
#   tools/desktops.sh run COMMAND [ARGS...]
# which starts the desktops, runs the command with the variables above and
# stops them again. LORVANTA_DESKTOPS="openbox i3 sway" chooses which start.

desktops_dir=""
desktops_pids=()

desktops_wait() { # what, tries of 0.1 s, command...
    local what=$1 tries=$2
    shift 2
    for _ in $(seq "$tries"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "desktops: $what did not start" >&2
    return 1
}

# An Xvfb on a free display, named in $desktops_display.
desktops_xvfb() { # folder
    local folder=$1
    # -displayfd lets the server pick a free display number and tell us;
    # -noreset keeps it from resetting (and refusing connections for a
    # moment) when the check below, its first client, leaves.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$folder/display" \
        2>"$folder/xvfb.log" &
    desktops_pids+=($!)
    desktops_wait Xvfb 100 test -s "$folder/display" || { cat "$folder/xvfb.log" >&2; return 1; }
    desktops_display=":$(head -n1 "$folder/display")"
    desktops_wait "Xvfb $desktops_display" 100 env DISPLAY="$desktops_display" xprop -root ||
        { cat "$folder/xvfb.log" >&2; return 1; }
}

# Why a window manager did not come up: the logs, and whether its X server still runs.
desktops_x_failed() { # folder, window manager's log
    local pid=${desktops_pids[${#desktops_pids[@]} - 2]}
    kill -0 "$pid" 2>/dev/null || echo "desktops: its X server (pid $pid) has ended" >&2
    cat "$1/xvfb.log" "$2" >&2
}

desktops_has_wm() { # display
    DISPLAY=$1 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

desktops_openbox() {
    local folder="$desktops_dir/openbox"
    mkdir -p "$folder"
    desktops_xvfb "$folder" || return 1
    local display=$desktops_display
    DISPLAY=$display HOME=$folder openbox >"$folder/openbox.log" 2>&1 &
    desktops_pids+=($!)
    desktops_wait openbox 100 desktops_has_wm "$display" ||
        { desktops_x_failed "$folder" "$folder/openbox.log"; return 1; }
    export DISPLAY=$display LORVANTA_OPENBOX_DISPLAY=$display
}

# The script a desktop shortcut runs; empty (a no-op) until a test fills it.
desktops_toggle_script() { # path
    printf '#!/bin/sh\n' >"$1"
    chmod 755 "$1"
}

desktops_i3() {
    local folder="$desktops_dir/i3"
    mkdir -p "$folder"
    desktops_xvfb "$folder" || return 1
    local display=$desktops_display
    desktops_toggle_script "$folder/toggle"
    # i3's defaults otherwise: new windows tile.
    cat >"$folder/config" <<EOF
# i3 config file (v4)
font pango:DejaVu Sans 8
ipc-socket $folder/ipc
focus_follows_mouse no
bindsym Mod4+Shift+z exec /bin/sh $folder/toggle
EOF
    DISPLAY=$display HOME=$folder XDG_RUNTIME_DIR=$folder i3 -c "$folder/config" \
        >"$folder/i3.log" 2>&1 &
    desktops_pids+=($!)
    desktops_wait i3 100 desktops_has_wm "$display" ||
        { desktops_x_failed "$folder" "$folder/i3.log"; return 1; }
    export LORVANTA_I3_DISPLAY=$display LORVANTA_I3_SOCK=$folder/ipc \
        LORVANTA_I3_TOGGLE=$folder/toggle
}

# The user that sway runs as: ourselves, or an unprivileged one when we are root.
desktops_sway_user() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "$(id -u):$(id -g)"
        return
    fi
    local name=lorvanta-desktop
    if ! id -u "$name" >/dev/null 2>&1; then
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
            "$name" || return 1
    fi
    echo "$(id -u "$name"):$(id -g "$name")"
}

desktops_sway() {
    local folder="$desktops_dir/sway"
    local user uid gid
    user=$(desktops_sway_user) || { echo "desktops: no user to run sway as" >&2; return 1; }
    uid=${user%:*}
    gid=${user#*:}
    mkdir -p "$folder/runtime"
    desktops_toggle_script "$folder/toggle"
    # sway tiles new windows by default; XWayland starts with sway rather than
    # on the first X client, so its display is known before any test runs.
    cat >"$folder/config" <<EOF
output HEADLESS-1 resolution 1280x1024
focus_follows_mouse no
xwayland force
bindsym Mod4+Shift+z exec /bin/sh $folder/toggle
exec printf '%s\n%s\n%s\n' "\$WAYLAND_DISPLAY" "\$DISPLAY" "\$SWAYSOCK" >$folder/env.part && mv $folder/env.part $folder/env
EOF
    chown -R "$uid:$gid" "$folder"
    chmod 700 "$folder/runtime"
    # A clean environment: no DISPLAY or WAYLAND_DISPLAY of ours may leak in.
    local run=(env -i PATH="$PATH" HOME="$folder" XDG_RUNTIME_DIR="$folder/runtime"
        WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1
        sway -c "$folder/config")
    local as_user=()
    [ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid="$uid" --regid="$gid" --clear-groups)
    "${as_user[@]}" "${run[@]}" >"$folder/sway.log" 2>&1 &
    desktops_pids+=($!)
    desktops_wait sway 150 test -s "$folder/env" || { tail -n 30 "$folder/sway.log" >&2; return 1; }
    local wayland xdisplay sock
    { read -r wayland; read -r xdisplay; read -r sock; } <"$folder/env"
    [ "${wayland#/}" = "$wayland" ] && wayland="$folder/runtime/$wayland"
    # XWayland answers once it has started; it lets in only clients of its own user.
    desktops_wait XWayland 150 "${as_user[@]}" env DISPLAY="$xdisplay" xprop -root ||
        { tail -n 30 "$folder/sway.log" >&2; return 1; }
    # The tests (root) ask XWayland itself which window has the X input focus:
    # sway marks a view focused before XWayland has moved the focus to it.
    [ "$(id -u)" -eq 0 ] && "${as_user[@]}" env DISPLAY="$xdisplay" xhost +si:localuser:root >/dev/null
    export LORVANTA_SWAY_WAYLAND=$wayland LORVANTA_SWAY_XDISPLAY=$xdisplay \
        LORVANTA_SWAY_SOCK=$sock LORVANTA_SWAY_TOGGLE=$folder/toggle LORVANTA_SWAY_USER=$user
}

desktops_start() {
    desktops_dir=$(mktemp -d /tmp/lorvanta-desktops.XXXXXX)
    chmod 755 "$desktops_dir"
    local d
    for d in ${LORVANTA_DESKTOPS:-openbox i3 sway}; do
        case $d in
        openbox | i3 | sway) "desktops_$d" || return 1 ;;
        *) echo "desktops: unknown desktop $d" >&2; return 1 ;;
        esac
    done
}

desktops_stop() {
    local pid i
    # Window managers and sway before their X servers; TERM lets each remove
    # its sockets and lock files.
    for ((i = ${#desktops_pids[@]} - 1; i >= 0; i--)); do
        pid=${desktops_pids[i]}
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${desktops_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    desktops_pids=()
    [ -n "$desktops_dir" ] && rm -rf "$desktops_dir"
    desktops_dir=""
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    if [ "${1:-}" != run ] || [ $# -lt 2 ]; then
        echo "usage: $0 run COMMAND [ARGS...]" >&2
        exit 2
    fi
    shift
    trap desktops_stop EXIT
    desktops_start
    "$@"
fi
