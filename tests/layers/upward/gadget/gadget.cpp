// Only declares a function that takes nothing and returns int.
int Gadget();
