#pragma once
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>

class GameVar;
using GameVarCallback = std::function<void(GameVar*)>;

// A named setting. Every variable carries its value as text, int and float at once;
// the type only decides how it is written to the configuration file.
class GameVar {
public:
    static constexpr int TYPE_NONE = 0;
    static constexpr int TYPE_INT = 1;
    static constexpr int TYPE_FLOAT = 2;
    static constexpr int TYPE_STRING = 3;

    GameVar();
    virtual ~GameVar();

    // `changed` is set only by a difference other than letter case; onChange runs on every assignment.
    void setValue(const std::string& text);
    void setInt(int n);
    // "int", "float" or "string" in any case; other text leaves the type alone.
    void setType(const std::string& text);
    // "" for an untyped variable, else "name value".
    std::string toConfigLine() const;

    std::string name; // always lower case
    std::string value;
    std::string description;
    int intValue = 0;
    float floatValue = 0.0f;
    bool changed = false; // consumers clear it after reacting
    GameVarCallback onChange;
    int type = TYPE_NONE;
};

// Keyed by lower-case name; iterates in byte order of the names. Nothing is removed before shut-down,
// so GameVar pointers stay valid.
extern std::map<std::string, std::unique_ptr<GameVar>> gameVarRegistry;

GameVar* findGameVar(const std::string& name);
// Never null: a missing variable is created empty, with a message on standard output.
GameVar* getGameVar(const std::string& name);
GameVar* defineGameVar(const std::string& name, const std::string& value, const std::string& description);
GameVar* setGameVar(const std::string& name, const std::string& value);
void toggleGameVar(const std::string& name);
void forEachGameVar(const std::function<void(const std::string&)>& callback);
void clearGameVars();

// Declarations: every element child of the root with "name", "value", "description" and "type".
// False when the file could not be read (nothing is declared then).
bool loadGameVars(const std::string& path);
// The variable section of the configuration file; false when the stream failed.
bool writeGameVars(std::ostream& out);

// "set", "toggle" and "listvars".
void registerGameVarCommands();
void setCommand();
void toggleCommand();
void listVariables();
