// Temporary: the terminal backend wires in here.
int main() { return 1; }
