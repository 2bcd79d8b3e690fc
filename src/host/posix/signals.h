#pragma once

namespace tagmix::posix {

/// The signals that end a run from outside (SIGINT, SIGTERM, SIGHUP,
/// SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGVTALRM and SIGPROF) each give every
/// terminal switched to raw mode its settings back first, and then end the
/// process as the signal would have, with status 128 + N. SIGTSTP (Ctrl-Z)
/// gives them back before the process stops and switches them to raw mode
/// again when it goes on (SIGCONT). Installed once, at the first call; a
/// signal that the process was started ignoring (nohup) stays ignored.
void CatchEndingSignals();

/// SIGPIPE and SIGXFSZ ignored for the whole process, so that a broken pipe
/// or the file-size limit shows up as a refused write instead of ending the
/// process.
void IgnoreSignalsOfRefusedWrites();

}  // namespace tagmix::posix
