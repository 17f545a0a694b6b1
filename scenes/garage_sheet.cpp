/*
 * Shows the sheet at the menu's GunCounter each frame; an index outside the list leaves the
 * previous text.
 */
#include "scenes/garage_sheet.h"

namespace citybus::scenes {

void garage_sheet::on_frame() {
    Menu_Manager* m = menu.get();
    cb::Text* shown = text.get();
    if (!m || !shown) return;
    const int i = m->GunCounter;
    if (i >= 0 && static_cast<std::size_t>(i) < sheets.size()) shown->text = sheets[static_cast<std::size_t>(i)];
}

}  // namespace citybus::scenes
