// Launch tokens must not stay readable in the process list: /proc/PID/cmdline shows a program's
// arguments to every user of the machine for as long as it runs.
#pragma once

namespace app {

// Overwrites, in place, the value of every "access_token=" pair in the arguments (argv[1..]) with
// '*', so the process list no longer shows it. Call it once the arguments have been copied.
// Returns how many tokens were wiped.
int ScrubTokensFromArguments(int argc, char** argv);

}  // namespace app
