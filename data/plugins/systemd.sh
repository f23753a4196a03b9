#!/usr/bin/env bash
# {
#   "Id": "systemd-user",
#   "Name": "User services",
#   "Description": "Start, stop and restart your systemd --user services",
#   "Version": "1.0.0",
#   "Author": "Lorvanta",
#   "TriggerKeywords": ["unit"],
#   "Commands": [
#     {"Command": "failed", "Description": "Only failed services"},
#     {"Command": "running", "Description": "Only running services"}
#   ],
#   "Lorvanta": {"Timeout": 30000}
# }
#
# Type "unit" and part of a service's name or description; "unit failed"
# lists the failed ones. Plain bash, coreutils, sed and grep: no jq, no
# python.

set -u
export LC_ALL=C # byte-wise string handling; systemctl's columns are not translated

# --- reading the request ----------------------------------------------------

# One JSON string's body: escaped characters or anything but a quote and a
# backslash.
JSON_STRING='((\\.|[^"\\])*)'

# The raw (still escaped) string value of member $1 in the request $2. The
# quote before the name must follow "{" or ",", which inside a JSON string is
# always escaped, so a value that happens to hold '"search":' is never taken.
json_member() {
    local re="[{,][[:space:]]*\"$1\"[[:space:]]*:[[:space:]]*\"$JSON_STRING\""
    if [[ $2 =~ $re ]]; then
        printf '%s' "${BASH_REMATCH[1]}"
        return 0
    fi
    return 1
}

# The bytes of code point $2 in UTF-8, into the variable $1.
utf8() {
    local c=$2 out
    if ((c < 0x80)); then
        printf -v out '\\x%02x' "$c"
    elif ((c < 0x800)); then
        printf -v out '\\x%02x\\x%02x' $((0xC0 | c >> 6)) $((0x80 | (c & 0x3F)))
    elif ((c < 0x10000)); then
        printf -v out '\\x%02x\\x%02x\\x%02x' $((0xE0 | c >> 12)) $((0x80 | (c >> 6 & 0x3F))) \
            $((0x80 | (c & 0x3F)))
    else
        printf -v out '\\x%02x\\x%02x\\x%02x\\x%02x' $((0xF0 | c >> 18)) $((0x80 | (c >> 12 & 0x3F))) \
            $((0x80 | (c >> 6 & 0x3F))) $((0x80 | (c & 0x3F)))
    fi
    printf -v "$1" '%b' "$out"
}

# Decodes the escapes of a JSON string body ($1) into the variable $2.
json_unescape() {
    local s=$1 out="" c hex cp low ch
    local -i i=0 n=${#1}
    while ((i < n)); do
        c=${s:i:1}
        if [[ $c != \\ ]]; then
            out+=$c
            i+=1
            continue
        fi
        c=${s:i+1:1}
        i+=2
        case $c in
        n) out+=$'\n' ;;
        t) out+=$'\t' ;;
        r) out+=$'\r' ;;
        b) out+=$'\b' ;;
        f) out+=$'\f' ;;
        u)
            hex=${s:i:4}
            [[ $hex =~ ^[0-9a-fA-F]{4}$ ]] || hex=FFFD
            i+=4
            cp=$((16#$hex))
            # A high surrogate followed by a low one makes one character.
            if ((cp >= 0xD800 && cp < 0xDC00)) && [[ ${s:i:6} =~ ^\\u[dD][c-fC-F][0-9a-fA-F]{2}$ ]]; then
                low=$((16#${s:i+2:4}))
                cp=$((0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00)))
                i+=6
            elif ((cp >= 0xD800 && cp < 0xE000)); then
                cp=0xFFFD
            fi
            ((cp == 0)) && cp=0xFFFD # bash strings cannot hold NUL
            utf8 ch "$cp"
            out+=$ch
            ;;
        *) out+=$c ;; # \" \\ \/
        esac
    done
    printf -v "$2" '%s' "$out"
}

# --- writing the answer -----------------------------------------------------

# $1 as a JSON string, quotes included, into the variable $2.
json_quote() {
    local s=$1 out="" c
    local -i i
    s=${s//\\/\\\\}
    s=${s//\"/\\\"}
    s=${s//$'\n'/\\n}
    s=${s//$'\r'/\\r}
    s=${s//$'\t'/\\t}
    if [[ $s == *[[:cntrl:]]* ]]; then
        for ((i = 0; i < ${#s}; i++)); do
            c=${s:i:1}
            if [[ $c == [[:cntrl:]] ]]; then
                printf -v c '\\u%04x' "'$c"
            fi
            out+=$c
        done
        s=$out
    fi
    printf -v "$2" '"%s"' "$s"
}

ITEMS=()

# add_item TITLE SUBTITLE SCORE [ACTION_JSON...]
add_item() {
    local title subtitle actions="" a
    json_quote "$1" title
    json_quote "$2" subtitle
    for a in "${@:4}"; do actions+=${actions:+,}$a; done
    ITEMS+=("{\"title\":$title,\"subtitle\":$subtitle,\"score\":$3,\"actions\":[$actions]}")
}

# plugin_action VAR ID NAME UNIT: an action only this script carries out,
# into the variable VAR (no subshell: this runs once per listed service).
plugin_action() {
    local id name data
    json_quote "$2" id
    json_quote "$3" name
    json_quote "$4" data
    printf -v "$1" '{"id":%s,"name":%s,"data":%s}' "$id" "$name" "$data"
}

print_items() {
    local body="" i
    for i in "${ITEMS[@]}"; do body+=${body:+,}$i; done
    printf '{"result":{"items":[%s]}}\n' "$body"
}

print_error() {
    local message
    json_quote "$1" message
    printf '{"error":{"message":%s}}\n' "$message"
}

# --- the services -----------------------------------------------------------

# Every user service systemd knows, in SERVICES as "UNIT<TAB>ACTIVE<TAB>SUB
# <TAB>DESCRIPTION" lines: the loaded ones, then unit files that are not
# loaded (templates "x@.service" cannot start without an instance and are
# left out). False, with the reason in SERVICES, when systemd does not answer.
SERVICES=()
list_services() {
    local units files line
    local -A loaded=()
    if ! units=$(systemctl --user list-units --type=service --all --no-legend --plain --no-pager 2>&1); then
        SERVICES=("${units##*$'\n'}")
        return 1
    fi
    local re='^[[:space:]]*([^[:space:]]+\.service)[[:space:]]+[^[:space:]]+[[:space:]]+([^[:space:]]+)[[:space:]]+([^[:space:]]+)[[:space:]]*(.*)$'
    while IFS= read -r line; do
        if [[ $line =~ $re ]]; then
            loaded[${BASH_REMATCH[1]}]=1
            SERVICES+=("${BASH_REMATCH[1]}"$'\t'"${BASH_REMATCH[2]}"$'\t'"${BASH_REMATCH[3]}"$'\t'"${BASH_REMATCH[4]}")
        fi
    done <<<"$units"
    files=$(systemctl --user list-unit-files --type=service --no-legend --no-pager 2>/dev/null)
    re='^[[:space:]]*([^[:space:]@]+\.service)[[:space:]]+([^[:space:]]+)'
    while IFS= read -r line; do
        if [[ $line =~ $re && -z ${loaded[${BASH_REMATCH[1]}]:-} ]]; then
            SERVICES+=("${BASH_REMATCH[1]}"$'\t'inactive$'\t'"${BASH_REMATCH[2]}"$'\t')
        fi
    done <<<"$files"
    return 0
}

# The score of one service for the lower-cased search WORDS, in SCORE; false
# when a word is missing. Name hits count more than description hits; failed
# and running services come first on an empty search.
score_of() {
    local name=${1,,} desc=${3,,} w
    SCORE=0
    for w in "${WORDS[@]}"; do
        if [[ $name == "$w"* ]]; then
            SCORE=$((SCORE + 40))
        elif [[ $name == *"$w"* ]]; then
            SCORE=$((SCORE + 20))
        elif [[ $desc == *"$w"* ]]; then
            SCORE=$((SCORE + 5))
        else
            return 1
        fi
    done
    case $2 in
    failed) SCORE=$((SCORE + 3)) ;;
    active) SCORE=$((SCORE + 2)) ;;
    esac
    return 0
}

add_service() {
    local unit=$1 active=$2 sub=$3 desc=$4 state first second copy text
    state="$active ($sub)"
    # A unit file that is not loaded: its enablement state stands in for SUB.
    [[ $active == inactive && $sub != dead ]] && state="not loaded, $sub"
    if [[ $active == active ]]; then
        plugin_action first restart Restart "$unit"
        plugin_action second stop Stop "$unit"
    else
        plugin_action first start Start "$unit"
        plugin_action second restart Restart "$unit"
    fi
    json_quote "$unit" text
    copy='{"id":"copy-to-clipboard","name":"Copy name","text":'$text'}'
    add_item "$unit" "$state${desc:+  ·  $desc}" "$5" "$first" "$second" "$copy"
}

answer_query() {
    local search=$1 command=${2,,} entry unit active sub desc shown=0
    read -ra WORDS <<<"${search,,}"
    if ! list_services; then
        add_item "The systemd user manager did not answer" "${SERVICES[0]}" 0
        print_items
        return
    fi
    for entry in "${SERVICES[@]}"; do
        unit=${entry%%$'\t'*} entry=${entry#*$'\t'}
        active=${entry%%$'\t'*} entry=${entry#*$'\t'}
        sub=${entry%%$'\t'*} desc=${entry#*$'\t'}
        [[ $command == failed && $active != failed ]] && continue
        [[ $command == running && $active != active ]] && continue
        score_of "$unit" "$active" "$desc" || continue
        add_service "$unit" "$active" "$sub" "$desc" "$SCORE"
        shown=$((shown + 1))
        ((shown >= 100)) && break
    done
    if ((shown == 0)); then
        local what="user service"
        [[ -n $command ]] && what="$command user service"
        if [[ -n $search ]]; then
            add_item "No $what matches \"$search\"" "Type part of a service's name or description" 0
        else
            add_item "No $what" "\"unit failed\" lists failed services, \"unit running\" running ones" 0
        fi
    fi
    print_items
}

# The past tense of a verb for the notification.
done_text() {
    case $1 in
    start) echo Started ;;
    stop) echo Stopped ;;
    restart) echo Restarted ;;
    esac
}

answer_action() {
    local verb=$1 unit=$2 output
    case $verb in
    start | stop | restart) ;;
    *)
        print_error "Unknown action: $verb"
        return
        ;;
    esac
    # A unit name, never an option: systemctl must not read it as "--something".
    if [[ ! $unit =~ ^[A-Za-z0-9:_.\\@-]+\.service$ || $unit == -* ]]; then
        print_error "Not a service name: $unit"
        return
    fi
    if output=$(systemctl --user "$verb" "$unit" 2>&1); then
        local message
        json_quote "$(done_text "$verb") $unit" message
        printf '{"result":{"actions":[{"id":"notify","message":%s}]}}\n' "$message"
    else
        print_error "Could not $verb $unit: ${output##*$'\n'}"
    fi
}

main() {
    local request method raw search command id data
    IFS= read -r request || [[ -n $request ]] || {
        print_error "No request on standard input"
        return
    }
    method=$(json_member method "$request") || method=""
    case $method in
    query)
        raw=$(json_member search "$request") || raw=""
        json_unescape "$raw" search
        raw=$(json_member command "$request") || raw=""
        json_unescape "$raw" command
        answer_query "$search" "$command"
        ;;
    action)
        raw=$(json_member id "${request#*\"params\"*:}") || raw=""
        json_unescape "$raw" id
        raw=$(json_member data "$request") || raw=""
        json_unescape "$raw" data
        answer_action "$id" "$data"
        ;;
    *) print_error "Unknown method: $method" ;;
    esac
}

main
