// Open, Save, Export, Print and the command line, through the real window.
