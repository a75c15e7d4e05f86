#!/bin/sh
# Qtractor's own plug-in scanner (the helper process it runs to find CLAP plug-ins) loads the module and
# reads its descriptor, ports, parameters and editor. Qtractor's engine needs an ALSA sequencer, which
# build machines lack, so the scan is what is tested of Qtractor here.
set -u
module="$1"
scanner=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan
[ -x "$scanner" ] || { echo "FAIL: no Qtractor plug-in scanner at $scanner (Debian's qtractor)"; exit 1; }
config="$(mktemp -d)"
trap 'rm -rf "$config"' EXIT

line="$(printf 'CLAP:%s\n' "$module" | XDG_CONFIG_HOME="$config" timeout 60 "$scanner" 2>/dev/null | grep '^CLAP|')"
echo "qtractor scan: $line"
# CLAP|name|audio ins:outs|MIDI ins:outs|parameters:outputs|flags|file|index|id
name="$(printf '%s' "$line" | cut -d'|' -f2)"
audio="$(printf '%s' "$line" | cut -d'|' -f3)"
midi="$(printf '%s' "$line" | cut -d'|' -f4)"
params="$(printf '%s' "$line" | cut -d'|' -f5)"
flags="$(printf '%s' "$line" | cut -d'|' -f6)"
failures=0
check() { [ "$2" = "$3" ] || { echo "FAIL: $1 is '$2', expected '$3'"; failures=$((failures + 1)); }; }
check name "$name" "morvel one"
check "audio ports" "$audio" "0:2"
check "MIDI ports" "$midi" "1:0"
check parameters "$params" "68:0"
case ",$flags," in *,GUI,*) ;; *) echo "FAIL: no editor in the flags '$flags'"; failures=$((failures + 1)) ;; esac
[ "$failures" -eq 0 ] && echo "qtractor finds morvel one's CLAP with its ports, 68 parameters and editor"
exit "$failures"
