// Linked only so that this program owns the precompiled header the test and benchmark programs
// reuse (programs compile position-independent code for executables, a different setting).
int main() { return 0; }
