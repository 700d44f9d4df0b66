// The program of a dependency check: only its link matters.
int main() { return 0; }
