// The game's entry point.
int GrimvaleMain();

int main() { return GrimvaleMain(); }
