// Linked with every object of lumypixels and nothing of the application: the
// link itself is the check. Running it only says the link succeeded.
int main()
{
    return 0;
}
