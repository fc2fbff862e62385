#pragma once
// Every modal interaction of the program passes through one Dialogs object:
// messages, Yes/No questions, the file choosers and the run control's pauses.
// The desktop program shows real boxes; tests script the answers and read
// back every text shown, in order.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/Feedback.h"

namespace korvelin {

struct FileDialogRequest {
  std::string title;
  std::string filter;        // "Input files (*.inp)|*.inp"
  std::string defaultExt;    // "inp" (applied by the caller's own code)
  std::string initialDir;    // folder the chooser opens in
  std::string fileName;      // proposed file name, may be empty
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A modal box with one OK button.
  virtual void Message(const std::string& text) = 0;
  // A modal question with Yes and No; true exactly for Yes.
  virtual bool AskYesNo(const std::string& question) = 0;
  // File choosers: the chosen path, or nothing when cancelled.
  virtual std::optional<std::string> OpenFile(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> SaveFile(const FileDialogRequest& request) = 0;
  // A folder chooser (a report folder): the chosen folder, or nothing.
  // Fronts without choosers choose none.
  virtual std::optional<std::string> ChooseFolder(const FileDialogRequest& /*request*/) { return std::nullopt; }
  // A pause during which the wait panel stays visible and no user input
  // is taken.
  virtual void Pause(int milliseconds) = 0;
};

// Shows the messages an operation returned, each in its own box, in order.
void ShowMessages(Dialogs& dialogs, const std::vector<std::string>& messages);

// Prints messages and questions to standard error, answers No, cancels
// every chooser and does not wait: the batch runner's dialogs.
class ConsoleDialogs : public Dialogs {
 public:
  void Message(const std::string& text) override;
  bool AskYesNo(const std::string& question) override;
  std::optional<std::string> OpenFile(const FileDialogRequest& request) override;
  std::optional<std::string> SaveFile(const FileDialogRequest& request) override;
  void Pause(int milliseconds) override;
};

// Writes the text of every message a run or a reading reports to standard
// error, a line each, as ConsoleDialogs shows its messages.
class ConsoleFeedback : public Feedback {
 public:
  void Report(const RunMessage& message) override;
};

// Tests: answers come from queues, every interaction is recorded in order.
// An empty answer queue gives No for a question and a cancel for a chooser.
class ScriptedDialogs : public Dialogs {
 public:
  struct Event {
    enum Kind { kMessage, kQuestion, kOpen, kSave, kPause } kind;
    std::string text;               // message or question text, or the chooser's filter
    FileDialogRequest request;      // for kOpen and kSave
    int milliseconds = 0;           // for kPause
  };

  std::deque<bool> answers;                       // Yes/No answers, in order
  std::deque<std::optional<std::string>> files;   // chooser answers, in order
  std::vector<Event> events;

  void Message(const std::string& text) override;
  bool AskYesNo(const std::string& question) override;
  std::optional<std::string> OpenFile(const FileDialogRequest& request) override;
  std::optional<std::string> SaveFile(const FileDialogRequest& request) override;
  // Answered from `files` as the file choosers are, recorded as kSave.
  std::optional<std::string> ChooseFolder(const FileDialogRequest& request) override { return SaveFile(request); }
  void Pause(int milliseconds) override;

  // The texts of every message and question, in the order shown.
  std::vector<std::string> Texts() const;
  std::vector<std::string> Messages() const;
  void Clear() { events.clear(); }
};

}  // namespace korvelin
