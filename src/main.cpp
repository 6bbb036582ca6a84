#include <cstdio>

#define KAVELO_STR2(x) #x
#define KAVELO_STR(x) KAVELO_STR2(x)

int main()
{
    std::printf("%s_%s.%s.%s\n", KAVELO_PROGRAM_NAME, KAVELO_STR(KAVELO_VERSION_MAJOR), KAVELO_STR(KAVELO_VERSION_MINOR),
                KAVELO_STR(KAVELO_VERSION_RELEASE));
    return 0;
}
