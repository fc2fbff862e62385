#include "platform/Dialogs.h"

#include <iostream>

namespace korvelin {

void ShowMessages(Dialogs& dialogs, const std::vector<std::string>& messages) {
  for (const auto& m : messages) dialogs.Message(m);
}

void ConsoleDialogs::Message(const std::string& text) { std::cerr << text << '\n'; }
bool ConsoleDialogs::AskYesNo(const std::string& question) {
  std::cerr << question << " (answered No)\n";
  return false;
}
std::optional<std::string> ConsoleDialogs::OpenFile(const FileDialogRequest&) { return std::nullopt; }
std::optional<std::string> ConsoleDialogs::SaveFile(const FileDialogRequest&) { return std::nullopt; }
void ConsoleDialogs::Pause(int) {}

void ConsoleFeedback::Report(const RunMessage& message) { std::cerr << message.text << '\n'; }

void ScriptedDialogs::Message(const std::string& text) {
  events.push_back({Event::kMessage, text, {}, 0});
}
bool ScriptedDialogs::AskYesNo(const std::string& question) {
  events.push_back({Event::kQuestion, question, {}, 0});
  if (answers.empty()) return false;
  bool a = answers.front();
  answers.pop_front();
  return a;
}
std::optional<std::string> ScriptedDialogs::OpenFile(const FileDialogRequest& request) {
  events.push_back({Event::kOpen, request.filter, request, 0});
  if (files.empty()) return std::nullopt;
  auto f = files.front();
  files.pop_front();
  return f;
}
std::optional<std::string> ScriptedDialogs::SaveFile(const FileDialogRequest& request) {
  events.push_back({Event::kSave, request.filter, request, 0});
  if (files.empty()) return std::nullopt;
  auto f = files.front();
  files.pop_front();
  return f;
}
void ScriptedDialogs::Pause(int milliseconds) {
  events.push_back({Event::kPause, {}, {}, milliseconds});
}
std::vector<std::string> ScriptedDialogs::Texts() const {
  std::vector<std::string> out;
  for (const auto& e : events)
    if (e.kind == Event::kMessage || e.kind == Event::kQuestion) out.push_back(e.text);
  return out;
}
std::vector<std::string> ScriptedDialogs::Messages() const {
  std::vector<std::string> out;
  for (const auto& e : events)
    if (e.kind == Event::kMessage) out.push_back(e.text);
  return out;
}

}  // namespace korvelin
