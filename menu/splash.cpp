/*
 * Hands over to the MainMenu scene and does nothing else itself.
 */
#include "menu/splash.h"

void splash::on_start() { world().load_scene("MainMenu"); }
