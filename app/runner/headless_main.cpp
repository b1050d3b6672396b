// The headless runner (filled in by the application shell).
int main() { return 0; }
