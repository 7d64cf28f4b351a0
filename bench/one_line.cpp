// The floor for a command's start-up: a C++ program that prints one line.
#include <iostream>

int main()
{
    std::cout << "00A0B0F1\n";
}
