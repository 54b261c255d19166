// A wave file read by a wave controller of a small level (a floor, the start, two spawners, a
// door and a message to wire events to), set off and stepped for three seconds of game time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "gameplay/GameBody.h"
#include "support/LevelObjectText.h"
#include "support/TestFiles.h"

namespace {

using leveltext::attribute;

// Shortens the shared level helper's call by fixing its seventh argument to true; attributes takes
// ready-made attribute text, joined when there are several.
std::string object(const std::string& type, const std::string& idname, float x, float y, float w, float h,
                   const std::string& attributes = "")
{
    return leveltext::levelObject(type, idname, x, y, w, h, true, attributes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startedGame();
    // The level stays the same for the whole run and is written once. Its controller names
    // data/waves/fuzz.xml, the path each input overwrites, so only the waves differ between
    // inputs.
    writeFile("maps/fuzzwave.xml",
              "<Level><Objects>" + object("default", "floor", -400, -40, 1600, 40) +
                  object("spawnpoint", "start", 0, 0, 16, 16, attribute("startpoint", "true")) +
                  object("wavecontroller", "waves", 100, 200, 16, 16, attribute("wavefile", "data/waves/fuzz.xml")) +
                  object("spawner", "hatch", 400, 40, 16, 16,
                         attribute("spawnedtype", "meleegrunt") + attribute("maxalive", "4") + attribute("spawndelay", "200")) +
                  object("spawner", "drill", 600, 40, 16, 16,
                         attribute("spawnedtype", "swarmer") + attribute("maxalive", "4") + attribute("spawndelay", "200")) +
                  object("door", "gate", 800, 0, 16, 200, attribute("openoffset", "0,200")) +
                  object("messagebody", "note", 100, 100, 16, 16, attribute("message", "Wave!")) +
                  "</Objects></Level>");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Game& game = startedGame();
    // Written before the level loads, so the controller cannot pick up the previous input's waves.
    writeInput("data/waves/fuzz.xml", data, size);
    if (!game.loadLevel("fuzzwave", ""))
        return 0;
    // Bodies that are not a GameBody give a null cast and are skipped; the controller is found by
    // the idname "waves" given to it in the level text.
    for (Body* body : game.bodies) {
        auto* controller = dynamic_cast<GameBody*>(body);
        if (controller && controller->idname == "waves")
            controller->trigger(nullptr);
    }
    // 120 steps of 25 ms make 3000 ms, room for spawners whose spawndelay is 200.
    stepWorld(game, 120);
    return 0;
}
