#pragma once

class GameInput;
class GUIManager;
class IRenderer;
class ISound;
class InputManager;

// What the front end uses of the engine, gathered in one place. Each getter gives the Game's own
// object unless a setter has put another one in its place (null goes back to the Game's); tests
// run the GUI against their own renderer and input manager this way.
IRenderer* guiRenderer();
InputManager* guiInputManager();
GUIManager* guiManager();
// The gameplay input, whose key binds the key bind boxes show and edit.
GameInput* guiGameInput();
// The Game's sound, which the GUI manager hands to the widgets through guiSound.
ISound* guiGameSound();

void setGUIRenderer(IRenderer* renderer);
void setGUIInputManager(InputManager* input);
void setGUIManager(GUIManager* manager);
void setGUIGameInput(GameInput* input);
// A manager being deleted stops standing in for the Game's.
void forgetGUIManager(GUIManager* manager);
