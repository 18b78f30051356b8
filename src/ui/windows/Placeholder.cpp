// placeholder until this library has its first source
