#pragma once
#include <string>
#include <vector>

// Scripts that exec each other stop at this depth instead of recursing without end.
constexpr int maxExecDepth = 16;
// One exec (with every script it runs) runs at most this many scripts: a script that execs
// itself twice would otherwise run 2^16 times before the depth stopped it.
constexpr int maxScriptsPerExec = 256;

// Splits one command at spaces into commandName, commandArgs and commandArgCount. A word that
// begins with '"' and has a closing '"' is one word with its spaces, '\"' and '\\' inside
// standing for '"' and '\'; a '"' without a closing one is an ordinary character.
void parseCommandLine(const std::string& line);
// The text cut at every ';' outside quoted words; empty pieces are dropped.
std::vector<std::string> splitAtSemicolons(const std::string& text);
// Whether commandArgs[index] of the command being run was written in quotes.
bool commandArgWasQuoted(int index);
// A word that would not read back as itself unquoted: empty, with a space, tab, line end,
// a comment opener or a leading '"', or with ';' outside a bind line (which ';' does not split).
bool wordNeedsQuotes(const std::string& word, bool inBindLine = false);
// The word in quotes, reading back as itself (a line end becomes a space).
std::string quoteWord(const std::string& word);
// The word as the config writes it: quoted only when it needs it.
std::string configWord(const std::string& word, bool inBindLine = false);
// Runs one command; a word that names no command is tried as a game variable.
void executeCommandLine(const std::string& line);
// Prints (no arguments) or sets (first argument) the named variable; false when there is none.
bool executeVariableCommand(const std::string& name);
// Runs and empties commandBuffer; it is emptied even when a handler throws.
void executeCommandBuffer();
void trimCommandBuffer();
// Throws std::out_of_range for a missing argument; handlers test commandArgCount first.
const std::string& getCommandArg(int index);

// "listcmds" and "exec".
void registerScriptCommands();
void execScript();
void listCommands();
