// The verbs of devicectl. Each verb lives in its own file and registers itself with a static
// VerbRegistrar, so a new verb is one new file in this folder:
//
//     namespace { int RunSms(const std::vector<std::string>& args); }
//     static devicectl::VerbRegistrar sms({"sms", "compose, send and list SMS", RunSms});
//
// `args` are the words after the verb (global options such as --root are already taken out and
// applied). A verb answers --help itself (see PrintVerbHelp) and returns the exit status:
// kExitSuccess, kExitFailure (with a message on stderr) or kExitUsage for bad arguments.
#pragma once

#include <string>
#include <vector>

namespace devicectl {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct Verb {
    const char* name;
    const char* summary;
    int (*run)(const std::vector<std::string>& args);
};

struct VerbRegistrar {
    explicit VerbRegistrar(Verb verb);
};

// Every registered verb, sorted by name.
std::vector<Verb> RegisteredVerbs();
const Verb* FindVerb(const std::string& name);

// True when args hold "--help" or "-h" before any "--" (which ends the options: every word
// after it is an argument, even one that starts with a dash).
bool WantsHelp(const std::vector<std::string>& args);

// Prints "usage: devicectl <usage>" and the details to stdout.
void PrintVerbHelp(const char* usage, const char* details);

// Prints "devicectl <verb>: <message>" (and for usage errors a hint at --help) to stderr and
// returns the matching exit status.
int Fail(const char* verb, const std::string& message);
int UsageError(const char* verb, const std::string& message);

// A whole decimal number that fits in 32 bits without sign.
bool ParseUnsigned(const std::string& text, unsigned* value);

}  // namespace devicectl
