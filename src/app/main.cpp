// The executable's entry: everything happens in the app module.
#include "app.h"

int main(int argc, char** argv)
{
    return versalume::main(argc, argv);
}
