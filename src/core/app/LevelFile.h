#pragma once
#include <list>
#include <string>
#include <vector>

class Body;
class QuadTree;
class TiXmlDocument;
class TiXmlElement;

// Level files and the object lists of save games. Problems in a file are reported with the
// file's name and the line of the element at fault; a broken object is left out, a document
// without its "Objects" (or a save without "Player") is refused as a whole.

// "maps/" + name with native separators, ".xml" appended unless the text holds it already.
std::string levelFilePath(const std::string& name);
// A fault in a level (or a file it uses), on standard output and as a console warning.
void reportLevelProblem(const std::string& text);
// Keeps every problem reported while it lives, besides printing it: a caller that refuses a
// file can then say why where the player looks (the load panel).
class LevelProblemRecord {
public:
    LevelProblemRecord();
    ~LevelProblemRecord();
    LevelProblemRecord(const LevelProblemRecord&) = delete;
    LevelProblemRecord& operator=(const LevelProblemRecord&) = delete;

    std::vector<std::string> problems;

private:
    LevelProblemRecord* outer = nullptr;
};

// Reads the document at path through the resource manager and checks that its root holds an
// "Objects" element; on failure the reason is written to standard output (the callers add
// their own "could not load" lines), and into `reason` when given. The document is named after
// the path, so messages about its objects can name the file.
bool loadLevelDocument(TiXmlDocument& document, const std::string& path, std::string* reason = nullptr);

// One "P" element as a shaped body made by the Game's factory. Null when skipEntities is
// set and the object is an entity, and when the object is broken (with a message).
Body* readLevelObject(TiXmlElement* element, bool skipEntities);
// Appends one "P" for the body, with its runtime state in a "custom" child.
void writeLevelObject(Body* body, TiXmlElement* parent);

// Creates, files, links and initialises every object of "maps/" + name. False (with
// "Could not load level file: " on standard output and "Failed to load: " on the console)
// when the file cannot be read or has no "Objects"; nothing is created then.
bool loadLevelFile(const std::string& name, QuadTree* root);
// The second half of loadLevelFile, for a document the caller has already read with
// loadLevelDocument (so a level is parsed once).
void loadLevelObjects(TiXmlDocument& document, const std::string& path, QuadTree* root);
// Builds root over the objects' extent, registers them in the Game's lists (ids for the
// entities unless fromSave), files them, resolves their "targets" and runs each object's
// resolveLinks, init, syncState (fromSave) or applyStartState, and postInit in list order.
// The Game owns the objects afterwards. Always true.
bool linkLevelObjects(QuadTree* root, const std::vector<Body*>& objects, bool fromSave);

// An "Objects" element with every entity of bodies except the player and the grappling hook.
void writeLevelObjects(TiXmlElement* parent, const std::list<Body*>& bodies);
// True when the save root holds both "Objects" and "Player"; otherwise false, with a message
// naming the file. A load can ask this before it unloads the current level.
bool checkSaveRoot(TiXmlElement* save);
// True when every saved object can be made as it was saved (a type this game knows, a usable
// polygon, usable saved numbers) and the player's saved numbers are usable. Otherwise false,
// with a message naming the file and the line of each object at fault. Nothing is kept, so a
// load can ask this before it unloads the current level.
bool checkSavedObjects(TiXmlElement* save);
// The level's non-entity objects from its file and the entities from the save, linked as
// coming from a save. False, with nothing created, when the save root fails checkSaveRoot or
// the level file cannot be read.
bool loadSavedLevel(TiXmlElement* save, QuadTree* root, const std::string& level);
// loadSavedLevel for a level document the caller has already read with loadLevelDocument, so
// a save-game load can find out that the level is readable before it unloads the current one.
bool loadSavedLevelDocument(TiXmlElement* save, TiXmlDocument& levelDocument, QuadTree* root,
                            const std::string& level);
// Every object of the level file that is not an entity, appended to out.
bool readLevelGeometry(const std::string& level, std::vector<Body*>& out);
// Every object under the save's "Objects", with its saved state; false (nothing appended)
// when there is no "Objects".
bool readSavedObjects(TiXmlElement* save, std::vector<Body*>& out);

// Each body's toString between two lines of "=", on standard output.
void printBodies(const std::vector<Body*>& bodies);
