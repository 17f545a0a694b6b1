#include "menu/Menu_Manager.h"
