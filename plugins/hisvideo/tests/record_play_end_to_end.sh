#!/usr/bin/env bash
# Playing a recording on a real X server (Xvfb with openbox), through AT-SPI by
# accessible names: log in to the simulated CMS, switch to the recorded-video
# tab, pick the gate camera in the device tree window, search its records of a
# day, play the first record by a double click on its row and see its moving
# pictures in the cell, where the empty cell's grey was, until the record's
# end empties the cell again; then close the client:
# status 0, no crash report, nothing of it left running. Screenshots go to
# $ZEVO_ARTIFACT_DIR/his-play-end-to-end/.
#
#   record_play_end_to_end.sh <build folder>
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
source "$source_dir/tests/support/x11/end_to_end.sh"
begin_end_to_end "$1" his-play-end-to-end zevo-his-play-e2e \
  plugins/rtvideo/tests/live_client.sh plugins/hisvideo/tests/record_site.sh

start_client_in_playback_tab

# The cell: inside the frame, from the view's left edge to the search panel's
# toggle, above the layout buttons (the record list is hidden again once a row plays).
read -r fx fy fw fh < <(box_of "Simulated domain" filler) || fail "no main frame"
read -r sx sy _ _ < <(box_of "Show or hide the search panel" "push button") || fail "no search panel button"
read -r bx by _ _ < <(box_of "1 windows" "push button") || fail "no layout buttons"
cell=($((bx + 10)) $((sy - 150)) $((sx - 10)) $((by - 20)))
(( cell[0] >= fx && cell[2] <= fx + fw && cell[1] < cell[3] )) || fail "the cell lies outside the frame: ${cell[*]}"
# A checksum of the cell's pixels, to see the pictures move.
cell_sum() {
  /usr/bin/python3 -c "
import hashlib, sys
data = open('$work/screen.rgb', 'rb').read()
x0, y0, x1, y1 = map(int, sys.argv[1:5])
print(hashlib.md5(b''.join(data[(y * 1280 + x0) * 3:(y * 1280 + x1) * 3] for y in range(y0, y1))).hexdigest())" "${cell[@]}"
}

# The record's pictures: the cell's grey gives way to the test picture, which moves.
picture() {
  grab_screen || return 1
  read -r black white grey < <(shares "${cell[@]}")
  (( grey <= 20 )) || return 1
  first=$(cell_sum)
  grab_screen && second=$(cell_sum) && [ "$first" != "$second" ]
}
empty_cell() {
  grab_screen || return 1
  read -r black white grey < <(shares "${cell[@]}")
  (( grey >= 80 ))
}
wait_for 20 empty_cell || { screenshot 2-not-empty; fail "the cell is not the empty cell's grey (grey $grey%)"; }
screenshot 2-empty-cell
search_gate_camera_day 3

read -r rx ry rw rh < <(box_of "$record_begin" --within "$lx" "$ly" $((lx + lw)) $((ly + lh))) || fail "no record row"
xdotool mousemove $((rx + rw / 2)) $((ry + rh / 2)) click --repeat 2 --delay 80 1
wait_for 20 cms_asked "^GetMediaURL " || { screenshot 4-not-asked; fail "the simulator was not asked for the record's URL"; }
wait_for 60 picture || { screenshot 4-no-picture; fail "the cell shows no moving pictures of the record (grey $grey%)"; }
screenshot 4-playing
# The storage server's end-of-record packet ends the record: the cell is empty again.
wait_for 60 empty_cell || { screenshot 4-not-ended; fail "the cell is not empty after the record's end (grey $grey%)"; }

quit_client_and_check_leftovers 5
echo "PASS"
