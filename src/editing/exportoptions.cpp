/*
 * Defines the shared export folder, empty until the page sets it.
 */
#include "editing/exportoptions.h"

QString exportFolder;
