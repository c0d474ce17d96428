// The registry of devicectl's verbs and the helpers verbs share for help and errors.
#include "verb_registry.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace devicectl {
namespace {

// Keeps the list of verbs that the static registrars fill and offers lookup, sorting, argument
// parsing and error output to the verbs.
std::vector<Verb>& Verbs() {
    // Created on first use, since the order in which static objects of different source files are
    // constructed is not fixed; a registrar may run before anything else here.
    static auto* verbs = new std::vector<Verb>;  // filled by static registrars, before main
    return *verbs;
}

}  // namespace

VerbRegistrar::VerbRegistrar(Verb verb) {
    Verbs().push_back(verb);
}

std::vector<Verb> RegisteredVerbs() {
    std::vector<Verb> verbs = Verbs();
    // Sorts a copy, leaving the registry and the pointers handed out by FindVerb untouched.
    std::sort(verbs.begin(), verbs.end(),
              [](const Verb& a, const Verb& b) { return std::strcmp(a.name, b.name) < 0; });
    return verbs;
}

const Verb* FindVerb(const std::string& name) {
    for (const Verb& verb : Verbs()) {
        // The pointer refers into the registry's vector, so a later registration could invalidate
        // it.
        if (name == verb.name) return &verb;
    }
    return nullptr;
}

bool WantsHelp(const std::vector<std::string>& args) {
    const auto end = std::find(args.begin(), args.end(), "--");
    return std::any_of(args.begin(), end,
                       [](const std::string& a) { return a == "--help" || a == "-h"; });
}

void PrintVerbHelp(const char* usage, const char* details) {
    std::printf("usage: devicectl %s\n\n%s", usage, details);
}

int Fail(const char* verb, const std::string& message) {
    std::fprintf(stderr, "devicectl %s: %s\n", verb, message.c_str());
    return kExitFailure;
}

int UsageError(const char* verb, const std::string& message) {
    std::fprintf(stderr, "devicectl %s: %s\n(see: devicectl %s --help)\n", verb, message.c_str(),
                 verb);
    return kExitUsage;
}

bool ParseUnsigned(const std::string& text, unsigned* value) {
    const char* end = text.data() + text.size();
    // Stops at the first character that is no digit: "12x" fails the end test, and "4294967296"
    // fails as out of range. *value may be changed even when the result is false.
    const auto result = std::from_chars(text.data(), end, *value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

}  // namespace devicectl
