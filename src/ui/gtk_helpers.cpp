#include "ui/gtk_helpers.h"
