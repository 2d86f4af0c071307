// The online client's entry point: it only calls the application library's second entry.
#include "quarnel_app/lib.hpp"

int main() { return quarnel_app::run(); }
