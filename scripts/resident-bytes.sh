#!/usr/bin/env bash
# Where VORTEL's resident bytes go: every input section between
# _resident_start and _resident_end in the link map, by kind and file, and
# the block DOS keeps (whole paragraphs); then the parts kept only on
# request: the hotkey's (with /K), up to _hotkey_end, and the names' (with
# /X), up to _resident_optional_end, which lies after the hotkey's, so
# that /X keeps both.  Reads build/dos/VORTEL.map, or the map given; build
# first.
set -euo pipefail
map=${1:-$(dirname "$0")/../build/dos/VORTEL.map}
declare -A bytes
on=0 kind="" image_base="" end="" hotkey_end="" optional_end=""
while read -r a b c d _; do
    case "$b $c" in
        "_image_base =") image_base=$((a)); continue ;;
        "_resident_start =") on=1; bytes["entry (start-up jump)"]=$((a - image_base)); continue ;;
        "_resident_end =") end=$((a)); on=2; continue ;;
        "_hotkey_end =") hotkey_end=$((a)); on=3; continue ;;
        "_resident_optional_end =") optional_end=$((a)); break ;;
    esac
    [ "$on" != 0 ] || continue
    if [[ $a == .resident.* || $a == .resident_optional* ]]; then
        kind=${a#.resident.}; kind=${kind%%.*}
        [ -n "$c" ] || continue                  # size on the next line
        size=$c file=$d
    elif [[ $a == "*fill*" ]]; then
        size=$c file="(alignment)" kind=fill
    elif [ -n "$kind" ] && [[ $a == 0x* && $b == 0x* && -n $c && -z $d ]]; then
        size=$b file=$c
    else
        continue
    fi
    file=${file##*/}; file=${file%.o}
    [ "$on" = 2 ] && kind="with-/K"
    [ "$on" = 3 ] && kind="only/X"
    [ $((size)) -gt 0 ] && bytes["$kind $file"]=$(( ${bytes["$kind $file"]:-0} + size ))
    kind=""
done < "$map"
for key in "${!bytes[@]}"; do printf '%-8s %-18s %5d\n' "${key%% *}" "${key#* }" "${bytes[$key]}"; done | sort
paragraphs() { echo $(( ($1 - image_base + 15) / 16 * 16 )); }
printf '%-27s %5d\n' "image (the block's bytes)" $((end - image_base)) "block, whole paragraphs" "$(paragraphs "$end")"
if [ -n "$hotkey_end" ]; then
    printf '%-27s %5d\n' "with /K: the hotkey's part" $((hotkey_end - end)) "with /K: the block" "$(paragraphs "$hotkey_end")"
fi
if [ -n "$optional_end" ]; then
    printf '%-27s %5d\n' "with /X: the names' part" $((optional_end - hotkey_end)) \
        "with /X (or both): the block" "$(paragraphs "$optional_end")"
fi
