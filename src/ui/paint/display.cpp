#include "ui/paint/display.h"
