/*
 * Hands the command line to zx::app::run and exits with the code it returns.
 */
#include "ui/main/Main.h"

int main(int argc, char *argv[])
{
    return zx::app::run(argc, argv);
}
