// Holds the precompiled header the test programs share; it is never run.
int main()
{
    return 0;
}
