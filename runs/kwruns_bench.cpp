// Returns 0 at once, having done no work and read no arguments.
int main(){}
