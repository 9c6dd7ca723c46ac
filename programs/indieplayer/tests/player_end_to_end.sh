#!/usr/bin/env bash
# The local player on a real X server (Xvfb with openbox), through AT-SPI by
# accessible names (in English, the language the client is set to): log in to the simulated CMS, download the gate camera's
# recording in the recorded-video tab, press the tab's "Local player" button:
# the player's window opens; the downloaded file is handed to it as a file
# manager does through zevo-player.desktop (a second start, which ends with
# 0): it plays (the pause button shows, the slider moves), pauses (the play
# button shows, the slider stands), and a click half way along the slider
# seeks there; Escape closes the player and the client ends cleanly.
# Screenshots go to $ZEVO_ARTIFACT_DIR/player-end-to-end/.
#
#   player_end_to_end.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" player-end-to-end zevo-player-e2e \
  plugins/rtvideo/tests/live_client.sh plugins/hisvideo/tests/record_site.sh

player() { a11y --app ZevoIndiePlayer "$@"; }
# Waits for a control to show are long: they end as soon as it shows, and on a
# machine whose cores are busy the player's start took 15 s and more than 30 s.
slider_value() { player value "Position" slider --timeout 30; }
player_gone() { ! pgrep -f "$install/ZevoIndiePlayer" >/dev/null; }
slider_beyond() { local v; v=$(slider_value) && (( ${v%.*} > $1 )); }

start_client_in_playback_tab
search_gate_camera_day 3

# The download.
click_on 1 "$record_begin" --within "$lx" "$ly" $((lx + lw)) $((ly + lh)) || fail "no record row"
a11y press "Download" "push button" --timeout 20 || { screenshot 4-no-download; fail "the record list has no Download button"; }
a11y press "Downloads" "push button" || fail "the record list has no Downloads tab"
read -r dx dy dw dh < <(box_of "Downloads" tree --timeout 20)
[ -n "${dh:-}" ] || { screenshot 4-no-list; fail "the download list is not shown"; }
a11y find "Downloaded" --within "$dx" "$dy" $((dx + dw)) $((dy + dh)) --timeout 90 >/dev/null ||
  { screenshot 4-not-downloaded; fail "the download list does not show the record downloaded"; }
mapfile -t files < <(find "$downloads" -type f)
(( ${#files[@]} == 1 )) || fail "the download folder holds not one file: ${files[*]}"
recording=${files[0]}

# The tab's button starts the player.
a11y press "Local player" "push button" || { screenshot 5-no-button; fail "the tab has no Local player button"; }
player find "Open file" "push button" --timeout 90 >/dev/null ||
  { screenshot 5-no-player; fail "the player window did not open"; }
screenshot 5-player-opened

# The recording handed over; the second start ends at once.
"$install/ZevoIndiePlayer" "$recording" >"$work/second-start.log" 2>&1
status=$?
[ "$status" = 0 ] || fail "the second start ended with $status: $(cat "$work/second-start.log")"
player find "Pause" "push button" --timeout 60 >/dev/null ||
  { screenshot 6-not-playing; fail "the player does not play $recording"; }
wait_for 20 slider_beyond 5 || { screenshot 6-slider-still; fail "the slider does not move while the file plays"; }
screenshot 6-playing

# Pause: the play button shows and the slider stands.
player press "Pause" "push button" || fail "the pause button cannot be pressed"
player find "Play" "push button" --timeout 30 >/dev/null || { screenshot 7-no-play; fail "pausing shows no play button"; }
paused=$(slider_value)
sleep 2 # the position timer ticks every second: two ticks must leave the slider where it stood
[ "$(slider_value)" = "$paused" ] || fail "the slider moved while paused: $paused, then $(slider_value)"
screenshot 7-paused

# Seek: a click 30 % along the slider, then play on from there. The file
# lasts 10 s: played on from 30 %, it ends 7 s later (and its slider goes back
# to the start), so the position is read as soon as the play button is pressed.
read -r sx sy sw sh < <(player find "Position" slider)
xdotool mousemove $((sx + sw * 3 / 10)) $((sy + sh / 2)) click 1
wait_for 10 slider_beyond 20 || { screenshot 8-no-seek; fail "a click 30 % along the slider does not seek: $(slider_value)"; }
seeked=$(slider_value)
player press "Play" "push button" || fail "the play button cannot be pressed"
# Asked at once: the 7 s left may run out on a busy machine while the slider is read.
player find "Pause" "push button" --timeout 5 >/dev/null || fail "playing on shows no pause button"
# Played on from there, the slider moves on from where the seek left it;
# played from the start, it would first stand below that for 2.5 s.
moved=""
for _ in $(seq 1 20); do
  position=$(slider_value) || break
  ((${position%.*} >= ${seeked%.*})) || { screenshot 8-back; fail "after the seek to $seeked the file plays from its start: $position"; }
  ((${position%.*} > ${seeked%.*})) && { moved=$position; break; }
  sleep 0.3
done
[ -n "$moved" ] || { screenshot 8-still; fail "after the seek to $seeked the slider does not move on"; }
screenshot 8-seeked

# Escape closes the player. The key goes to the focused window as typed: sent
# to the window itself, its release would find the window already closed.
timeout 10 xdotool search --name "Recording player" windowactivate --sync ||
  fail "the player's window cannot be found to close"
xdotool key Escape
wait_for 20 player_gone || fail "the player did not end after Escape"
quit_client_and_check_leftovers 9
echo "PASS"
