/// Doc "quoted" it's
