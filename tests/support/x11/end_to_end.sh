# Sourced by the end-to-end runs on a real X server, with `source_dir` set to
# the project's folder.
#
#   begin_end_to_end <build folder> <artifacts name> <work prefix>
#
# sets `build` (absolute) and `artifacts` (<build>/test-artifacts/<artifacts
# name>, made), starts the X session of tests/support/x11/x11_session.sh (its
# work folder named after the prefix) and brings the temporary installation's
# functions.
begin_end_to_end() {
  build=$(cd "$1" && pwd)
  artifacts=$build/test-artifacts/$2
  mkdir -p "$artifacts"
  work_prefix=$3
  source "$source_dir/tests/support/x11/x11_session.sh"
  source "$source_dir/tests/support/temporary_installation.sh"
}
