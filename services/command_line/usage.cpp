#include "services/command_line/usage.h"

#include <cmath>
#include <iostream>
#include <sstream>
#include <string_view>
#include <vector>

namespace services {
namespace {

// The command the parse got furthest into: the app itself, or its deepest chosen subcommand.
const CLI::App* ChosenCommand(const CLI::App& app) {
  const CLI::App* command = &app;
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (const CLI::App* sub : command->get_subcommands({})) {
      if (sub->parsed()) {
        command = sub;
        deeper = true;
        break;
      }
    }
  }
  return command;
}

std::string CommandPath(const CLI::App& command) {
  std::string path;
  for (const CLI::App* at = &command; at != nullptr; at = at->get_parent())
    path = path.empty() ? at->get_name() : at->get_name() + " " + path;
  return path;
}

std::string SubcommandNames(const CLI::App& command) {
  std::string names;
  for (const CLI::App* sub : command.get_subcommands({}))
    names += (names.empty() ? "" : ", ") + sub->get_name();
  return names;
}

// The first argument left over that is not an option: a misspelt command.
std::optional<std::string> LeftOverWord(const CLI::App& command) {
  for (const std::string& word : command.remaining())
    if (!word.empty() && word.front() != '-') return word;
  return std::nullopt;
}

// CLI11's wording, made to name the problem where its own says too little.
std::string Describe(const CLI::App& app, const CLI::ParseError& error) {
  const CLI::App& command = *ChosenCommand(app);
  const std::string_view what = error.what();
  if (what.find("subcommand") != std::string_view::npos) {
    const std::string where = CommandPath(command);
    if (auto word = LeftOverWord(command))
      return "unknown command \"" + *word + "\" for " + where + " (commands: " + SubcommandNames(command) +
             ")";
    if (&command == &app) return "a command is required: " + SubcommandNames(command);
    return where + " needs a command: " + SubcommandNames(command);
  }
  // "--db: 1 required TEXT missing"
  constexpr std::string_view kRequired = ": 1 required ";
  constexpr std::string_view kMissing = " missing";
  if (const auto at = what.find(kRequired); at != std::string_view::npos && what.ends_with(kMissing)) {
    const std::string_view type = what.substr(at + kRequired.size());
    return std::string(what.substr(0, at)) + " needs a value (" +
           std::string(type.substr(0, type.size() - kMissing.size())) + ")";
  }
  // "Could not convert: --port = 99999"
  constexpr std::string_view kConvert = "Could not convert: ";
  if (what.rfind(kConvert, 0) == 0) {
    const std::string_view rest = what.substr(kConvert.size());
    const auto equals = rest.find(" = ");
    if (equals != std::string_view::npos)
      return std::string(rest.substr(0, equals)) + ": \"" + std::string(rest.substr(equals + 3)) +
             "\" is not a value it takes";
  }
  return std::string(what);
}

// The commands that run something (the leaves: "serve", "nft add"), in the order they were added.
void CollectCommands(const CLI::App& command, std::vector<const CLI::App*>& into) {
  const auto subs = command.get_subcommands({});
  if (subs.empty() && command.get_parent() != nullptr) into.push_back(&command);
  for (const CLI::App* sub : subs)
    CollectCommands(*sub, into);
}

// One command's help as a section: its description and usage, then its options, without the
// headings and the help flags every command has.
std::string CommandSection(const CLI::App& app, const CLI::App& command) {
  const std::string path = CommandPath(command);
  std::string usage, options;
  std::istringstream help(command.help(CommandPath(*command.get_parent())));
  for (std::string line; std::getline(help, line);) {
    if (line.rfind("Usage: ", 0) == 0) usage = line;
    if (line.empty() || line.front() != ' ') continue;  // headings, the description, the usage
    if (line.find("-h,--help") != std::string::npos || line.find("--help-all") != std::string::npos) continue;
    options += line + "\n";
  }
  // Paragraphs apart, so a manual page keeps the usage, the description and the options apart.
  return "Command " + path.substr(app.get_name().size() + 1) + ":\n  " + usage + "\n\n  " +
         command.get_description() + "\n\n" + options;
}

}  // namespace

void AddHelpAllFlag(CLI::App& app) {
  // Room for the usual option and its value before the description; the manual page needs two
  // spaces between them. Commands added afterwards share the formatter.
  app.get_formatter()->column_width(34);
  app.add_flag_callback(
      "--help-all",
      [&app] {
        std::string text = app.help();
        std::vector<const CLI::App*> commands;
        CollectCommands(app, commands);
        for (const CLI::App* command : commands)
          text += "\n" + CommandSection(app, *command);
        std::cout << text;
        throw CLI::Success();
      },
      "Print the options of every command and exit");
}

CLI::Validator PositiveNumber() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        double value = 0;
        if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value))
          return "\"" + text + "\" is not a number";
        if (value <= 0) return "must be more than 0, not " + text;
        return {};
      },
      "NUMBER>0");
}

CLI::Validator NonNegativeNumber() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        double value = 0;
        if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value))
          return "\"" + text + "\" is not a number";
        if (value < 0) return "must be 0 or more, not " + text;
        return {};
      },
      "NUMBER>=0");
}

std::string UsageMessage(const std::string& program, const std::string& message) {
  return program + ": " + message + "\nRun with --help for the options.\n";
}

int UsageError(const std::string& program, const std::string& message) {
  std::cerr << UsageMessage(program, message);
  return kUsageExitCode;
}

std::optional<int> ParseCommandLine(CLI::App& app, int argc, const char* const* argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    std::cout << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::CallForVersion& version) {
    std::cout << version.what() << "\n";
    return 0;
  } catch (const CLI::Success&) {
    return 0;  // --help-all, printed
  } catch (const CLI::RuntimeError& stop) {
    return stop.get_exit_code();  // a command's own callback ended the run, with its message printed
  } catch (const CLI::ParseError& error) {
    return UsageError(app.get_name(), Describe(app, error));
  }
  return std::nullopt;
}

}  // namespace services
