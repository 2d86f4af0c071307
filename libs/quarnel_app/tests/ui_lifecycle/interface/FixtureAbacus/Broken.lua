-- A file that fails on purpose, so the script log has an addon's error to show.
FixtureAbacus.settings.scale = 1;
