// placeholder; the command line lands next
int main() { return 0; }
