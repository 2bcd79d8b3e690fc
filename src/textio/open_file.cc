#include "textio/open_file.h"

namespace tagmix {

namespace {

// An open that the system refused while it locked the file or narrowed its
// permissions failed at that step, not at the open itself.
FileStep StepOf(FileStep asked, Fault fault) {
  switch (fault.step()) {
    case Fault::Step::kLocking:
      return FileStep::kLocking;
    case Fault::Step::kNarrowingPermissions:
      return FileStep::kNarrowingPermissions;
    case Fault::Step::kCall:
      break;
  }
  return asked;
}

}  // namespace

void OpenFile::NoteFailure(FileStep step, Fault fault, long line) const {
  if (note_ == nullptr) return;
  note_->SetFile(noteName(), hostPath_);
  note_->SetStep(StepOf(step, fault), fault.systemError());
  note_->SetLine(line);
}

}  // namespace tagmix
