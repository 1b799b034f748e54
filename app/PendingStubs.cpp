// Stand-ins for what other parts of the program have not landed yet; each
// goes when its real definition lands.

int currentTheme = -1;    // the theme registry
