#include "app/Main.h"

int main(int argc, char *argv[])
{
    return zx::app::run(argc, argv);
}
