/* A shared library that carries the runtime's file name but none of its
   functions, as some other library of that name would. */
__attribute__((visibility("default"))) int not_an_ndi_runtime(void)
{
    return 0;
}
