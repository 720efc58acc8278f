/*
 * Passes the command line to runQuivora and returns its result as the exit code.
 */
#include "app/startup.h"

int main(int argc, char **argv)
{
    return runQuivora(argc, argv);
}
