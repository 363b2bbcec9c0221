// Placeholder until the demo scene lands.
