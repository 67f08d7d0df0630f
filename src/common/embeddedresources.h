#pragma once

// The style sheet, icons and translation catalogues are compiled into the static library; a
// static library's resource initialisers only run when something refers to them. The program's
// start-up and the tests call this once before they use any ":/" path.
void initEmbeddedResources();
